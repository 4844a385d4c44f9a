#pragma once
// Keeps the toolkit's messages that a user cannot act on off standard error.

namespace tonalis {

// Installs a message handler, before the application object is made, that drops
// "QStandardPaths: XDG_RUNTIME_DIR not set ..." (printed on every start under su or as root,
// where the toolkit then uses a private folder of its own) and hands every other message to the
// handler installed before.
void quietenToolkitMessages();

} // namespace tonalis

#pragma once
// Rich text (RTF) as word processors save it, read into a Qt text document.
//
// Understood:
//   groups { }                      character and paragraph properties are restored at "}"
//   \par \page \sect \row           end a paragraph; \line breaks a line; \tab and \cell a tab
//   \b \i \ul (\uld, \uldb ...) \ulnone \strike \super \sub \nosupersub \plain
//   \fsN                            size in half points
//   \fN                             a font of the font table (its name and character set)
//   \cfN \cbN \highlightN           colours of the colour table; an empty entry is "automatic"
//   \pard \ql \qc \qr \qj \liN \riN \fiN \sbN \saN \slN \slmultN (twips)
//   \txN \tqr \tqc \tqdec             tab stops
//   \'hh                            a byte in the code page of the current font (\fcharsetN),
//                                   else of the document (\ansi, \ansicpgN, \mac, \pc, \pca)
//   \uN and \ucN                    a UTF-16 unit, then N fallback characters skipped
//   \~ \_ \{ \} \\ \emdash \endash \bullet \lquote \rquote \ldblquote \rdblquote ...
//   \binN                           N bytes of binary data, skipped
// Skipped: every {\* ...} group, the style sheet, information, pictures, objects, headers,
// footers, footnotes and field instructions (a field's result is shown). Other control words
// are ignored.
//
// Limits: groups nest at most 10,000 deep; from a brace that would open a deeper one, the rest
// of the file is shown as plain text after what was read. A paragraph keeps its first 64 tab
// stops.
//
// A run without a size, font or colour of its own carries no such property, so it shows in
// the document's default font and the viewer's text colour.

#include <QTextDocument>

#include <string_view>

namespace tonalis {

// Fills `doc` (replacing its content) from RTF bytes that carry no byte-order mark. Returns
// false, leaving `doc` untouched, when the bytes are not well-formed rich text: they do not
// start with "{\rtf", a group is left open at the end, or a \bin runs past the end.
// `literalUtf8`: characters of 128 and above written directly (not as \'hh) are UTF-8 rather
// than bytes of the document's code page.
bool readRtf(std::string_view bytes, QTextDocument& doc, bool literalUtf8 = false);

// Loads a document file's bytes into `doc`, replacing its content: as rich text when they
// read as rich text (after a byte-order mark, if any), otherwise as plain text in the
// encoding the mark gives, or in the 8-bit code page without one. The load is not undoable.
// It is the text as shown, laid out fast whatever the file holds: a run of more than 256
// characters without a blank gets a zero-width space after every 256 characters, and a
// paragraph goes on in a new one at the first blank or such space after 16384 characters.
// After 10,000 paragraphs, each further one goes on in the last after a line break (without a
// paragraph format of its own); after 50,000 line breaks, a line break shows as a blank; a run
// of more than 100 empty paragraphs shows as 100.
void loadRichText(std::string_view fileBytes, QTextDocument& doc);

} // namespace tonalis

#pragma once
// The two 26 x 26 pictures of the browse buttons.

#include <QIcon>

namespace tonalis {

QIcon openedFolderPicture();
QIcon diskettePicture();

} // namespace tonalis

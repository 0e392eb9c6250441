#pragma once

class QTreeView;

/// Makes the items of `view` break their texts between words at the width of their column,
/// each row as high as its lines need, rather than cutting them short: a list of long texts
/// stays readable in a small window or in large fonts. The last column fills the view, so no
/// text runs out of sight sideways, and the rows are laid out again when the columns change
/// width. The view's item delegate is replaced.
void wrapItemTexts(QTreeView &view);

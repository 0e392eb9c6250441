#pragma once

#include "platform/ui/KeyedTreeWidget.h"

/// A tree of nodes without headings; each node carries a key, a tag and an image number (see
/// KeyedTreeWidget). One node is selected at a time. Enter on the current node answers as a
/// double click on it does (itemDoubleClicked). The node that shows the focus is the selected
/// one: the keyboard's focus selects the current node, so that the commands act on it.
class TreeViewAdapter : public KeyedTreeWidget
{
    Q_OBJECT
public:
    explicit TreeViewAdapter(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
};

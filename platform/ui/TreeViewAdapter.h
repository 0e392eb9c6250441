#pragma once

#include "platform/ui/KeyedTreeWidget.h"

/// A tree of nodes without headings; each node carries a key, a tag and an image number (see
/// KeyedTreeWidget). One node is selected at a time.
class TreeViewAdapter : public KeyedTreeWidget
{
    Q_OBJECT
public:
    explicit TreeViewAdapter(QWidget *parent = nullptr);
};

#pragma once

class QApplication;

/// Makes Shift+F10 open the context menu of the control that has the focus, as the Menu key
/// does: the window gets the same keyboard context-menu event, which it hands to that control.
/// Call once, after the application is made; the handling lives as long as the application.
void installContextMenuKey(QApplication &application);

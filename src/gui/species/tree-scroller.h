#pragma once

namespace Gtk {
class TreeView;
}

// A species tree that changes its rows on every key of a search keeps that
// change inside its scrolled window: the window around it is neither laid
// out nor drawn again, and the tree's scroll bars and column headers show
// their final look at once rather than fading in the first time the tree
// appears. Call once the tree is in its scrolled window.
void keep_changes_inside_scroller(Gtk::TreeView *tree);

#pragma once
// How a widget that is being replaced goes: it leaves its parent's layout
// and the screen at once and is deleted when control is back in the event
// loop (deleteLater).
//
// Rebuilds run inside event handlers and signals: a pick in a dropdown, a
// tap on a row, a device reply delivered while a slider is dragged. The
// widget being replaced may be the very one whose handler is on the stack
// (or hold it as a child), and that handler still touches itself after its
// callback returns. Deleting at once would pull the object out from under
// it; released this way, the old widget stays whole but inert (hidden, out
// of the layout, receiving no input) until nothing of it runs any more. It
// keeps its parent, so it never outlives the window it was in.
//
// Every widget replaced in the application goes through one of these two
// functions; nothing replaced is deleted with `delete`.
//
// Threads: GUI thread only.

class QLayout;
class QWidget;

namespace zr {

// Hides `widget`, takes it out of its parent's layout and deletes it later.
// When it holds the keyboard focus, the focus goes to the nearest parent
// that takes it, or to none; never along the tab chain. Null does nothing.
void releaseWidget(QWidget* widget);

// Empties `layout`: each widget item's widget is released, nested layouts
// are emptied the same way, and the items themselves are deleted.
void releaseLayoutItems(QLayout& layout);

}  // namespace zr

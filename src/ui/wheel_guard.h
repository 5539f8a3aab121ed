#pragma once
// Rolling the mouse wheel over a page scrolls the page; it never edits a value on the way. Lists,
// sliders and spin boxes take the wheel only once the user has given them the focus (a click or
// Tab); until then the wheel goes on to the page or grid around them.
class QWidget;

namespace tevarro {

// Guards every list, slider and spin box inside root as it stands now. Each page and dialog calls
// it once after building its controls (the main window does it for every page it holds); a
// control created later is guarded by calling it again on that control or its parent.
void GuardWheelEdits(QWidget* root);

}  // namespace tevarro

// A control event: the user moved, clicked or chose something on a control,
// in the window or on the web page. Program-made changes raise none.
#pragma once

namespace lumiglow {

struct ControlEvent {
  int number = -1;
  bool selection_changed = false;  // combo boxes: the user chose another item
  bool right_click = false;        // band indicators
};

}  // namespace lumiglow

// The window procedures of our window classes: containers and forms (painting their graphic
// children, passing the controls' notifications to the model, closing, activation), the progress
// bar, the taskbar entry's window, and the subclass of the system controls.
#pragma once

#include <windows.h>

namespace vcl::win32 {

// The subclass id of the system controls (buttons, edit boxes, memos) under ControlSubclass.
inline constexpr UINT_PTR kSubclassId = 1;

// "CwForm" and "CwContainer"; the window's creation parameter is its WindowPeer.
LRESULT CALLBACK ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// "CwProgressBar"; the window's creation parameter is its WindowPeer.
LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// "CwApplication"; the window's creation parameter is the backend's state.
LRESULT CALLBACK AppProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// The system controls; `ref` is the control's WindowPeer.
LRESULT CALLBACK ControlSubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                 DWORD_PTR ref);

}  // namespace vcl::win32

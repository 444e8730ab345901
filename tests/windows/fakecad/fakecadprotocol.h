// SPDX-License-Identifier: Apache-2.0

#pragma once

// What the fake CAD automation server and the tests that drive it agree on: its class and
// library ids, the ids of the interfaces the tool never casts to, its window, and its
// command line.
//
//   fakecadserver.exe --register | --unregister
//       Registers (or removes) the ProgID "Gcad.Application", the class id and the type
//       library, then exits.
//   fakecadserver.exe --drawing FILE.dxf --state OUT.txt --ready EVENT [--pick all|none]
//                     [--drop HANDLE]... [--fail OP[@N][=HRESULT|=exit]]... [--hang-copydata]
//                     [--show]
//       Registers as above, loads the LINE, LWPOLYLINE, TEXT and CIRCLE entities of the DXF
//       drawing (ids are their handles) but those dropped, registers its application object in the
//       running object table, opens its main window and sets the named event. PickOnScreen leaves
//       every entity that passes the filter in the set ("all", the default) or none. Each
//       --fail makes the Nth call (every call without @N) of the operation OP (named as in the
//       ENTER lines of fakecadserver.cpp, e.g. "CadText.TextValue.put") return HRESULT (default
//       0x80004005) or end the process at once ("exit"). --hang-copydata makes the window (which
//       has a thread of its own) sleep 15 s on every WM_COPYDATA. --show shows the window, as a
//       user sees the CAD's (otherwise it stays hidden). WM_CLOSE to the window ends it:
//       the object is revoked, the server waits for its clients to let go and writes OUT.txt
//       (format below).
//
// State file, one record per line, fields separated by TAB, UTF-8:
//   text ID VALUE ALIGN IX IY IZ AX AY AZ | line ID X1 Y1 Z1 X2 Y2 Z2 | poly ID CLOSED X0 Y0 ...
//   erased ID            an entity that was erased
//   set NAME             a named selection set still in the drawing
//   copydata DWDATA CBDATA HEXUNITS
//   null COUNT           WM_NULL messages received
//   filter CODES VALUES  the arguments of the last PickOnScreen, as read
//   regen COUNT
//   hungcalls COUNT      calls that arrived while the window slept (--hang-copydata)
//   live COUNT           objects still referenced when the server ended
//   calls OP COUNT       every operation called at least once

#include <windows.h>

namespace fakecad {

// The class the fake registers under the ProgID.
inline constexpr CLSID kClassId = {
    0x6B3C1E20, 0x52A4, 0x4F0B, {0x9E, 0x61, 0x0C, 0x7D, 0x2F, 0x51, 0x8A, 0x40}};
inline constexpr GUID kLibraryId = {
    0x6B3C1E21, 0x52A4, 0x4F0B, {0x9E, 0x61, 0x0C, 0x7D, 0x2F, 0x51, 0x8A, 0x40}};
// The interfaces the tool uses as the previous operation returns them; the fake's own ids.
inline constexpr IID kIidDoc = {
    0x6B3C1E22, 0x52A4, 0x4F0B, {0x9E, 0x61, 0x0C, 0x7D, 0x2F, 0x51, 0x8A, 0x40}};
inline constexpr IID kIidPickSetList = {
    0x6B3C1E23, 0x52A4, 0x4F0B, {0x9E, 0x61, 0x0C, 0x7D, 0x2F, 0x51, 0x8A, 0x40}};
inline constexpr IID kIidPickSet = {
    0x6B3C1E24, 0x52A4, 0x4F0B, {0x9E, 0x61, 0x0C, 0x7D, 0x2F, 0x51, 0x8A, 0x40}};
inline constexpr IID kIidEntity = {
    0x6B3C1E25, 0x52A4, 0x4F0B, {0x9E, 0x61, 0x0C, 0x7D, 0x2F, 0x51, 0x8A, 0x40}};

inline constexpr wchar_t kWindowClass[] = L"Afx:400000:8:10003:0:0";

} // namespace fakecad

#pragma once

class QMenu;
class QWidget;

namespace vestra {

struct ProgrammerContext;

// The context menu's Adapter submenu: the parallel port, each FTDI device
// found when the menu opens, and the simulated adapter, the one jobs go to
// checked; then the wirings that fit that port ("Wired as ft232r-direct"),
// the one in use checked. Added only when the context lets the port be chosen.
inline constexpr const char* kAdapterMenuTitle = "Adapter";
inline constexpr const char* kSimulatedAdapterEntry = "Simulated adapter";
inline constexpr const char* kNoFtdiDeviceEntry = "No FTDI device found";
inline constexpr const char* kWiringEntryPrefix = "Wired as ";

void AddAdapterMenu(QMenu& menu, ProgrammerContext& context, QWidget& owner);

}  // namespace vestra

#pragma once
// Small helpers the windows share: the preset number, the colours of a
// module type, and the text form of the connection status.
//
// Threads: pure functions over immutable tables; any thread.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

#include "common/EventBus/ConnectionStatus.h"
#include "model/ZrEnumText.h"

// The preset number of index 0 to 239: the bank index / 4 + 1 in two digits,
// "-" and a letter A to D (0 gives 01-A, 239 gives 60-D).
QString getPresetNumberWithIndex(int index);

// A user IR or clone slot's number, 1-based in two digits (0 gives 01).
QString userSlotNumber(int slot);
// A user IR or clone slot as a question names it: "03 Room Mic".
QString userSlotTitle(int slot, const QString& name);

// The colours of a module type as ARGB words: its colour half transparent
// and opaque; a type no row names gives three fallback colours. The type is
// compared exactly.
std::vector<uint32_t> getProgressColor(QStringView type);

// ConnectionStatus by name.
const ZrEnumTable<ConnectionStatus>& connectionStatusNames();
// "ConnectionStatus.connected_Firmware".
QString toString(ConnectionStatus status);

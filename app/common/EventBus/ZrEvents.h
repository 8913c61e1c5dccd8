#pragma once
// The events the device link, the data model and the windows announce on
// GlobalEventBus. All immutable; none carries a sender or a time stamp.

#include <QString>

#include <cstdint>
#include <vector>

#include "common/EventBus/BusEvent.h"
#include "common/EventBus/ConnectionStatus.h"

// The device list changed: `connecting` after a device was bound,
// `notConnected` when it is being removed.
class ZrDeviceStateChangeEvent final : public BusEvent {
 public:
  explicit ZrDeviceStateChangeEvent(ConnectionStatus status) : status(status) {}
  const ConnectionStatus status;
};

// A device reply was parsed (its 32-bit address), a single-value push changed
// one value (its sub-command or type code), or a local change asks pages to
// refresh.
class ZrMessageNoticeEvent final : public BusEvent {
 public:
  explicit ZrMessageNoticeEvent(int64_t cmd) : cmd(cmd) {}
  const int64_t cmd;
};

// A native progress report: kind 1 firmware transfer, 2 to 4 the clone
// conversion.
class ZrMessageProcessEvent final : public BusEvent {
 public:
  ZrMessageProcessEvent(int64_t kind, int64_t current, int64_t total) : kind(kind), current(current), total(total) {}
  const int64_t kind;
  const int64_t current;
  const int64_t total;
};

// An operation reply: its address and payload.
class ZrOperateEvent final : public BusEvent {
 public:
  ZrOperateEvent(int64_t cmd, std::vector<uint8_t> data) : cmd(cmd), data(std::move(data)) {}
  const int64_t cmd;
  const std::vector<uint8_t> data;
};

// The reply to a preset export request: the preset's index and its binary
// block list.
class ZrPresetExportEvent final : public BusEvent {
 public:
  ZrPresetExportEvent(int64_t index, std::vector<uint8_t> data) : index(index), data(std::move(data)) {}
  const int64_t index;
  const std::vector<uint8_t> data;
};

// The user started a firmware update from the firmware window.
class ZrJumpFirmwareEvent final : public BusEvent {
 public:
  explicit ZrJumpFirmwareEvent(QString path) : path(std::move(path)) {}
  const QString path;
};

// The effect catalogue has been read and parsed.
class ZrloadJsonFinishEvent final : public BusEvent {};

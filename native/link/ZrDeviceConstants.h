#pragma once
// Constants every part of the device link shares.

#include <array>
#include <cstdint>
#include <string_view>

namespace zr {

// The product id the application passes to connectDevice.
inline constexpr std::string_view ProductID_XW915 = "97";
// Product ids whose chunked frames are decoded.
inline constexpr std::array<std::string_view, 1> SupportProductIds = {ProductID_XW915};

// An output port whose name contains this gets the slower queue pump.
inline constexpr std::string_view deviceName_510 = "Zelphy II Stomp";
inline constexpr std::string_view deviceName_915 = "Zelphy II Stage";
inline constexpr std::string_view deviceName_550 = "Zelphy II Stap";

// What holds a device's wire (its update state): the queue pump waits while
// an update runs, and while the old protocol runs every frame of the device
// goes to its updater.
inline constexpr int kUpdateIdle = 0;
inline constexpr int kUpdateBoot = 1;
inline constexpr int kUpdateOldProtocol = 2;

// Old-protocol messages of the firmware updater (without F0 and F7).
inline constexpr std::array<std::uint8_t, 3> MSG_DeviceQuery = {0x7E, 0x48, 0x01};
inline constexpr std::array<std::uint8_t, 4> MSG_ACK = {0x7E, 0x48, 0x03, 0x7F};
inline constexpr std::array<std::uint8_t, 4> MSG_NAK = {0x7E, 0x48, 0x03, 0x7E};

}  // namespace zr

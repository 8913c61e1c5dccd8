#pragma once
// The connection state of the application, in this order.

enum class ConnectionStatus {
  notConnected = 0,
  connecting = 1,
  connected = 2,
  connected_Firmware = 3,
};

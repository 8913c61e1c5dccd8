#pragma once
// Base of everything that travels on GlobalEventBus. Listening for a class
// also receives its subclasses. Plain texts travel as TextEvent and reach
// only the listeners of QString.

#include <QString>

class BusEvent {
 public:
  virtual ~BusEvent() = default;

 protected:
  BusEvent() = default;
  BusEvent(const BusEvent&) = default;
  BusEvent& operator=(const BusEvent&) = default;
};

class TextEvent final : public BusEvent {
 public:
  explicit TextEvent(QString text) : text(std::move(text)) {}
  const QString text;
};

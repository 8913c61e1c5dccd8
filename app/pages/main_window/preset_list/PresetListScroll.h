#pragma once
// What the preset list controller needs of the list it scrolls: where the
// list stands, how much of it shows, how far it can go, and a way to put
// it somewhere. The list view implements it; a controller without one
// scrolls nothing.
//
// Threads: GUI thread only.

class PresetListScroll {
 public:
  virtual ~PresetListScroll() = default;
  virtual double scrollOffset() const = 0;
  virtual double viewportHeight() const = 0;
  virtual double maxScrollOffset() const = 0;
  virtual void setScrollOffset(double offset) = 0;
};

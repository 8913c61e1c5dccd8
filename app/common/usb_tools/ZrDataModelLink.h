#pragma once
// The two entry points of the data model that the device link calls: the
// reply parser (every reply, before its notice is fired) and the clean-up
// after the last device left. The data model installs them; until it does,
// replies are only announced and nothing is cleaned.
//
// Threads: GUI thread of the owning instance only.

#include <cstdint>
#include <functional>
#include <vector>

class ZrDataModelLink {
 public:
  // ZrModelPresetControl.analysisData(address, bytes): updates the model by
  // the reply's address; its own updates are complete when it returns.
  using AnalysisData = std::function<void(uint32_t address, const std::vector<uint8_t>& bytes)>;
  // Drops the page controllers and the model singletons of a connection.
  using CleanCache = std::function<void()>;

  void install(AnalysisData analysisData, CleanCache cleanCache) {
    analysisData_ = std::move(analysisData);
    cleanCache_ = std::move(cleanCache);
  }

  void analysisData(uint32_t address, const std::vector<uint8_t>& bytes) const {
    if (analysisData_) analysisData_(address, bytes);
  }
  void cleanCache() const {
    if (cleanCache_) cleanCache_();
  }

 private:
  AnalysisData analysisData_;
  CleanCache cleanCache_;
};

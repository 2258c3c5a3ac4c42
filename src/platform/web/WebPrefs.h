// Saved progress in the browser's localStorage: one entry per key, "facet-run/<key>" -> "i:42" or
// "f:2.5" (PrefCodec.h). Every Set reaches storage before it returns, and the browser keeps
// localStorage across reloads, restarts and crashes of the tab.
//
// A browser that refuses storage (private modes, storage switched off, a full quota) does not
// stop the game: Open() then gives a MemoryPrefs, a write that fails keeps the value for this
// visit, and either way the player is told once that progress will not be kept.
#pragma once

#include <memory>
#include <string_view>

#include "platform/services/PrefsStore.h"

namespace facet::web {

class WebPrefs final : public PrefsStore {
 public:
  // Reads every entry of ours from localStorage; entries that do not decode are skipped with a
  // warning. Without usable storage: a MemoryPrefs and the notice.
  static std::unique_ptr<PrefsStore> Open();

 protected:
  void Stored(const std::string& key, const PrefValue& value) override;
  void Deleted(const std::string& key) override;
  void DeletedAll() override;

 private:
  WebPrefs() = default;
  void Failed(std::string_view what);

  bool warned_ = false;
};

// "localStorage" or "memory": where `prefs` keeps its values, for the page's debug hook.
std::string_view StorageKind(const PrefsStore& prefs);

// Shows the player a short line on the page (and logs it), e.g. that progress is not kept.
void ShowNotice(std::string_view text);

}  // namespace facet::web

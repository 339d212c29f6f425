// Every text of res/ with a name, for the byte check against the captured fixture.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "res/CheckMessages.h"
#include "res/DialogTemplates.h"
#include "res/StringTable.h"
#include "res/VersionInfo.h"

namespace res_texts {

struct NamedText {
  std::string name;
  std::string_view bytes;
};

inline void AddDialog(std::vector<NamedText>& texts, const res::DialogTemplate& dialog) {
  const std::string prefix = "dialog " + std::to_string(dialog.id);
  texts.push_back({prefix + " caption", dialog.caption});
  texts.push_back({prefix + " font", dialog.font.face});
  int index = 0;
  for (const res::ControlTemplate& control : dialog.controls) {
    texts.push_back({prefix + " control " + std::to_string(index++), control.text});
  }
}

inline std::vector<NamedText> AllTexts() {
  std::vector<NamedText> texts;
  for (const res::StringEntry& entry : res::kStringTable) {
    texts.push_back({"string " + std::to_string(entry.id), entry.text});
  }
  for (const res::CheckTextEntry& entry : res::kCheckTexts) {
    // Keyed by the English, which stays put when messages are added before it.
    texts.push_back({"check " + std::string(entry.english), entry.japanese});
  }
  AddDialog(texts, res::kMainDialog);
  AddDialog(texts, res::kAboutDialog);
  texts.push_back({"kDeviceFailureCaption", res::kDeviceFailureCaption});
  texts.push_back({"kDeviceFailureText", res::kDeviceFailureText});
  texts.push_back({"kSaveFailureCaption", res::kSaveFailureCaption});
  texts.push_back({"kSaveFailureLead", res::kSaveFailureLead});
  texts.push_back({"kSaveFailureAdvice", res::kSaveFailureAdvice});
  texts.push_back({"kSaveFailureCloseAnyway", res::kSaveFailureCloseAnyway});
  texts.push_back({"kSaveFailureGoBack", res::kSaveFailureGoBack});
  texts.push_back({"kWarningsCaption", res::kWarningsCaption});
  texts.push_back({"kOpenCommand", res::kOpenCommand});
  texts.push_back({"kSaveAsCommand", res::kSaveAsCommand});
  texts.push_back({"kSongFileFilter", res::kSongFileFilter});
  texts.push_back({"kDiscardChangesText", res::kDiscardChangesText});
  texts.push_back({"kOpenFailedText", res::kOpenFailedText});
  texts.push_back({"kSaveFailedText", res::kSaveFailedText});
  texts.push_back({"kExportCommand", res::kExportCommand});
  texts.push_back({"kExportProgressText", res::kExportProgressText});
  texts.push_back({"kCancelButton", res::kCancelButton});
  texts.push_back({"kNewCommand", res::kNewCommand});
  texts.push_back({"kSaveCommand", res::kSaveCommand});
  texts.push_back({"kRecentFilesMenu", res::kRecentFilesMenu});
  texts.push_back({"kNoRecentFiles", res::kNoRecentFiles});
  texts.push_back({"kLineNumbersToggle", res::kLineNumbersToggle});
  texts.push_back({"kDiagnosticsListToggle", res::kDiagnosticsListToggle});
  texts.push_back({"kDiscardForNewText", res::kDiscardForNewText});
  texts.push_back({"kSaveChangesText", res::kSaveChangesText});
  texts.push_back({"kSaveButton", res::kSaveButton});
  texts.push_back({"kDontSaveButton", res::kDontSaveButton});
  texts.push_back({"kExportFailedText", res::kExportFailedText});
  texts.push_back({"kExportReasonNoFolder", res::kExportReasonNoFolder});
  texts.push_back({"kExportReasonDenied", res::kExportReasonDenied});
  texts.push_back({"kExportReasonNoSpace", res::kExportReasonNoSpace});
  texts.push_back({"kExportReasonReadOnly", res::kExportReasonReadOnly});
  texts.push_back({"kExportReasonIsFolder", res::kExportReasonIsFolder});
  texts.push_back({"kExportReasonNotAFile", res::kExportReasonNotAFile});
  texts.push_back({"kExportReasonTooBig", res::kExportReasonTooBig});
  texts.push_back({"kExportReasonNameTooLong", res::kExportReasonNameTooLong});
  texts.push_back({"kExportReasonLinkLoop", res::kExportReasonLinkLoop});
  texts.push_back({"kExportReasonInUse", res::kExportReasonInUse});
  texts.push_back({"kExportReasonOther", res::kExportReasonOther});
  texts.push_back({"kExportOptionsCaption", res::kExportOptionsCaption});
  texts.push_back({"kExportApplyMute", res::kExportApplyMute});
  texts.push_back({"kExportByLoops", res::kExportByLoops});
  texts.push_back({"kExportBySeconds", res::kExportBySeconds});
  texts.push_back({"kExportFadeSeconds", res::kExportFadeSeconds});
  texts.push_back({"kAudioFileFilters", res::kAudioFileFilters});
  texts.push_back({"kChannelMenu", res::kChannelMenu});
  texts.push_back({"kMuteItem", res::kMuteItem});
  texts.push_back({"kSoloItem", res::kSoloItem});
  texts.push_back({"kFollowCommand", res::kFollowCommand});
  texts.push_back({"kStatusPlaying", res::kStatusPlaying});
  texts.push_back({"kStatusEndless", res::kStatusEndless});
  texts.push_back({"kStatusAtLeast", res::kStatusAtLeast});
  texts.push_back({"kSongNotReadNote", res::kSongNotReadNote});
  texts.push_back({"kSongChangedCaption", res::kSongChangedCaption});
  texts.push_back({"kSongChangedText", res::kSongChangedText});
  texts.push_back({"kSongChangedAdvice", res::kSongChangedAdvice});
  texts.push_back({"kSongChangedOverwrite", res::kSongChangedOverwrite});
  texts.push_back({"kSongChangedDontSave", res::kSongChangedDontSave});
  texts.push_back({"kConvertOnOpenText", res::kConvertOnOpenText});
  texts.push_back({"kConvertOnOpenConvert", res::kConvertOnOpenConvert});
  texts.push_back({"kConvertOnOpenAsIs", res::kConvertOnOpenAsIs});
  texts.push_back({"kChipDialectName", res::kChipDialectName});
  return texts;
}

}  // namespace res_texts

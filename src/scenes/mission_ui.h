// The missions' and the offline earnings' interface of a level scene.
#pragma once
#include "platform/ui.h"

class DollorSpawnMove;
class MissionSystem;
class OfflineMgr;
class SaveManager;
class UpBtnsAdManager;

namespace mission_ui {
// The mission button with its red dot and the mission panel (three slots, the big mission).
void Build(RectTransform* uiRoot, MissionSystem* missions, SaveManager* wallet);
}  // namespace mission_ui

namespace offline_ui {
// The offline panel shown on return: the amount, the tripled claim by video and the plain claim.
// Call after the boosts' controls (the panel joins the video manager's offer panels as entry 4).
void Build(RectTransform* uiRoot, OfflineMgr* offline, UpBtnsAdManager* ads, DollorSpawnMove* line,
           SaveManager* wallet);
}  // namespace offline_ui

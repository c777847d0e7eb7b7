// The advertising layer's part of a level scene: the rewarded-video manager on the managers'
// object and the toast over everything.
#pragma once
#include "platform/ui.h"

class UpBtnsAdManager;

namespace ads_ui {

UpBtnsAdManager* AddManager(GameObject* managers);
// The toast ("Ad is not ready!") under the money bar: UIRoot/Toast/Tip/Text.
void BuildToast(RectTransform* uiRoot);

}  // namespace ads_ui

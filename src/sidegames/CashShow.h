// The price label of a cash bag: an interface text that stands over the bag on screen, placed
// each frame through the camera that shows the bag. The label is made under `labelParent` on the
// first Show and goes with the bag. It shows only while the bag stands where it was labelled
// (under the same parent), so a cup that covers the bag covers its price too.
#pragma once
#include <string>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/ui.h"

class CashShow : public Component {
    COMPONENT(CashShow)
public:
    Ref<RectTransform> labelParent;
    Ref<Camera> view;
    Vector3 offset{0, 0.75f, 0};  // world offset of the label's anchor over the bag
    int fontSize = 64;
    Color color = Color::FromBytes(255, 230, 90);
    Ref<Text> label;

    void Show(const std::string& text);
    const std::string& value() const { return value_; }

    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<CashShow>& t);

private:
    std::string value_;
    Ref<Transform> home_;
};

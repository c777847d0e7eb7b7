// The knife: idles over the turntable, follows the player's drag along its z axis, and on a tap
// drops through the object. A cut splits the object into two pieces that slide apart and fall
// away; their areas give the shown percentages and the progress. A cut that misses the object
// leaves it whole, and the player may cut again.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/mesh_slicer.h"
#include "platform/template_kit.h"

namespace Carvelon {

class Cutter : public TemplateKit::Behaviour {
    COMPONENT(Carvelon::Cutter)
public:
    static inline Cutter* instance = nullptr;
    static constexpr int kDeviation = 2;  // how far shown percentages lean towards 50/50

    Ref<Transform> cutter;  // the knife
    float minCutterLocalPosZ = -1.2f, maxCutterLocalPosZ = 1.2f;
    Ref<GameObject> objectToSlice;
    float objectToSliceMinLocalPosZ = -0.5f, objectToSliceMaxLocalPosZ = 0.5f;
    Ref<Transform> slicedObjectLeftPos, slicedObjectRightPos;  // where the lower and upper pieces go
    Ref<Transform> slicePoint;                                 // the cutting plane: position and up
    std::shared_ptr<Material> material;                        // the cross-section
    bool canCut = false;

    // What happened so far (for scripts and tests).
    int cuts = 0, missedCuts = 0;
    int lastLeft = 0, lastRight = 0;

    void Awake() override;
    void LateUpdate() override;

    // The tap: drops the knife when a cut is allowed.
    void Cut();
    // Brings the level's next object onto the turntable, or asks to finish the level.
    void NextObject();
    std::string objectMesh() const;

    // The shown percentages of a cut into pieces of these areas.
    static void Percentages(double lowerArea, double upperArea, int& left, int& right);
    // Sum over the triangles of |(B - A) x (C - A)|.
    static double MeshArea(const Mesh& mesh);

    static void Reflect(TypeBuilder<Cutter>& t);

protected:
    void Destroyed() override;

private:
    void OnPostReset();
    void OnGameStart();
    void Bob(float y);
    void ApplyCut();
    void SendAway(GameObject* piece, Transform* target, bool last);

    std::optional<MeshSlicer::SlicedHull> pending_;
    Tween::TweenRef bob_;
    std::vector<Ref<GameObject>> pieces_;  // cut pieces still on their way out
};

}  // namespace Carvelon

// Templates and pictures of the printing line: notes and coins, seal slots, the level-3 shelves
// with their seal slots, cash labels, and meshes sized for the line's parts. Built in code on
// first use and registered as resources by path.
#pragma once
#include <memory>

#include "framework/pooling/Poolable.h"
#include "line/LevelRules.h"
#include "platform/engine.h"
#include "platform/graphics.h"

namespace line_assets {

// Registers the resource paths ("PrintTemps/PrintTempLevel_N/h_V", "PrintShelf/Level_3/shelf_K",
// ...). Idempotent.
void RegisterAll();
// The pooled note of a level: a sheet (or a coin) of the level's note size with its blank entry
// and one entry per face of the level's noteFaces.
Tarnwick::Pooling::Poolable* NoteTemplate(const LevelRules& rules);
// A seal slot: MachinePart with its face sprite on the first child.
GameObject* SealSlotTemplate(float length, float width);
// The floating "$" label.
Tarnwick::Pooling::Poolable* CashLabelTemplate();
// The colour that tells a face value apart on notes and seals.
Color FaceColor(int value);

// The drum shelves ("PrintShelf/Level_N/shelf_K", one per grid of the drum level's `shelves`):
// a drum turning about x with one ring of seal slots per row. Row r's slots face straight down
// when the drum has turned by 360 / rows x (r - 1) degrees, so each row of paper passing under
// the drum meets its own row of seals.
constexpr float kShelfRadius = 0.55f;

// A unit box mesh scaled to `size` (for parts whose transform scale the layout sets).
std::shared_ptr<Mesh> BoxMesh(Vector3 size);
// A belt: a box of `size` whose top shows its texture tiled every `tile` units along z.
std::shared_ptr<Mesh> BeltMesh(Vector3 size, float tile);
// The belt's ribbed rubber (tiles along v).
std::shared_ptr<Texture> BeltTexture();
// A box of `size` with its edges and corners chamfered by `bevel` (shared per size).
std::shared_ptr<Mesh> BevelBoxMesh(Vector3 size, float bevel);
// A cylinder along y with the given radius and height.
std::shared_ptr<Mesh> CylinderMesh(float radius, float height);

}  // namespace line_assets

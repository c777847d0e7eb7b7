// Templates and pictures of the printing line: notes and coins, seal slots, the level-3 shelves
// with their seal slots, cash labels, and meshes sized for the line's parts. Built in code on
// first use and registered as resources by path.
#pragma once
#include <memory>

#include "framework/pooling/Poolable.h"
#include "platform/engine.h"
#include "platform/graphics.h"

namespace line_assets {

// Registers the resource paths ("PrintTemps/PrintTempLevel_N/h_V", "PrintShelf/Level_3/shelf_K",
// ...). Idempotent.
void RegisterAll();
// The pooled note of a level: a sheet (a coin on level 2) with its blank entry and one entry per
// face (100 ... 50000 on level 2, 1 ... 50000 elsewhere).
Tarnwick::Pooling::Poolable* NoteTemplate(int level, float length, float width, float height);
// A seal slot: MachinePart with its face sprite on the first child.
GameObject* SealSlotTemplate(float length, float width);
// The floating "$" label.
Tarnwick::Pooling::Poolable* CashLabelTemplate();
// The colour that tells a face value apart on notes and seals.
Color FaceColor(int value);

// The level-3 shelf: a drum turning about x with one ring of seal slots per row. Row r's slots
// face straight down when the drum has turned by 360 / rows x (r - 1) degrees, so each row of
// paper passing under the drum meets its own row of seals.
constexpr float kShelfRadius = 0.55f;
// Grid of shelf k (1 ... 6): (columns, rows) = (1, 3), (1, 4), (2, 4), (2, 5), (3, 5), (3, 6).
void ShelfGrid(int k, int& columns, int& rows);

// A unit box mesh scaled to `size` (for parts whose transform scale the layout sets).
std::shared_ptr<Mesh> BoxMesh(Vector3 size);
// A cylinder along y with the given radius and height.
std::shared_ptr<Mesh> CylinderMesh(float radius, float height);

}  // namespace line_assets

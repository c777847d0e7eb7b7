// Templates and pictures of the printing line: notes, seal slots, seal faces, cash labels.
// Built in code on first use and registered as resources by path.
#pragma once
#include "framework/pooling/Poolable.h"
#include "platform/engine.h"

namespace line_assets {

// Registers the resource paths ("PrintTemps/PrintTempLevel_N/h_V", ...). Idempotent.
void RegisterAll();
// The pooled note of a level: a sheet with its blank entry and one entry per face.
Tarnwick::Pooling::Poolable* NoteTemplate(int level, float length, float width, float height);
// A seal slot: MachinePart with its face sprite on the first child.
GameObject* SealSlotTemplate(float length, float width);
// The floating "$" label.
Tarnwick::Pooling::Poolable* CashLabelTemplate();
// The colour that tells a face value apart on notes and seals.
Color FaceColor(int value);

}  // namespace line_assets

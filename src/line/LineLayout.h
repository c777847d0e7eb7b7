// The line's stored state and geometry: the level's keys read (and checked) when the director is
// created, the placement of every line part around the stored grid for the two line shapes, the
// camera distance, the level advance with its wrap from level 4 to level 1, and the level
// shortcut.
//
// A plain class held by the director, like PrintCycle: the parts it places are the director's
// fields (the scene fills them), so each step takes the director.
#pragma once

class DollorSpawnMove;

class LineLayout {
public:
    // The level, its rules, its first-entry keys and its grid from the store. Stored grid and
    // upgrade counts beyond what the level can reach are corrected (and logged once).
    void ReadStoredState(DollorSpawnMove& d);
    // Places every part for the current grid.
    void Run(DollorSpawnMove& d);
    void Camera(DollorSpawnMove& d, float r);
    void NextLevel(DollorSpawnMove& d);
    void GoToReachedLevel(DollorSpawnMove& d);
    void RefreshShortcuts(DollorSpawnMove& d);

private:
    // Wide lines (levels 1, 3): steps of the layout.
    void WidePlatforms(DollorSpawnMove& d);
    void WidePress(DollorSpawnMove& d);
    void WideKnives(DollorSpawnMove& d);
    void WideCutters(DollorSpawnMove& d);
    // Narrow lines (levels 2, 4).
    void NarrowPlatforms(DollorSpawnMove& d);
    void NarrowPress(DollorSpawnMove& d);
    void NarrowKnives(DollorSpawnMove& d);
};

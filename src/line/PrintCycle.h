// The print cycle's steps, apart from its timing: placing spawned paper, taking the front block
// at the press, printing and grouping it into stacks, the hand-over to the knife, and crediting
// a stack when its leader reaches the cash box. The director's timed sequences (产生远端白纸,
// 印一下钱, 印一下钱_Rot, 向前运输印刷完的钱, 切割组, 逐步掉落) keep the waits and call these
// between them.
//
// A plain class held by the director: the fields it works on are the director's (scenes,
// scripts and tests reach them there), so every step takes the director; the cycle itself keeps
// only its scratch buffers, reused from print to print.
#pragma once
#include <string>
#include <vector>

#include "platform/object.h"

class DollorSpawnMove;
class Dollor;

class PrintCycle {
public:
    // Spawns note k of the stack onto the belt, in the spawner's current cell.
    void SpawnNote(DollorSpawnMove& d, int k);
    // Empties the print's stacks (所有印刷完的钱组), keeping their storage for the next print.
    void ClearStacks(DollorSpawnMove& d);
    // Moves the front block of blank paper (R rows within `tolerance`) into `dollors`.
    void TakeBlankBlock(DollorSpawnMove& d, float tolerance);
    // Stamping print: faces from the seals, stacks with their leaders, onto the carriage.
    void StampBlock(DollorSpawnMove& d);
    // Drum print: stacks and leaders of the taken block, faces still blank.
    void GroupStacks(DollorSpawnMove& d);
    // Drum print: the face of stack i from the seal over its top note.
    void PrintStack(DollorSpawnMove& d, std::size_t i);
    // Starts a paper spawn unless one runs: `extraRows` more when fewer than `threshold` rows lie
    // on the belt.
    void Refill(DollorSpawnMove& d, int threshold, int extraRows);

    // Sends the carriage to the knife for the print's rows; returns the carry time.
    float CarryToKnife(DollorSpawnMove& d);
    // Notes left under the cut carriage from the last print go back to their pool.
    void ClearLeftovers(DollorSpawnMove& d);
    // The block goes under the cut carriage and the print carriage home.
    void HandOver(DollorSpawnMove& d);
    // Every knife blade down and back up, taking 切割时长.
    void StrokeKnives(DollorSpawnMove& d);
    // The end of a print: the belt runs again (the drum also turns back).
    void Release(DollorSpawnMove& d);

    // Credits stack `index` (its leader reached the cash box); false for a stale index.
    bool Credit(DollorSpawnMove& d, int index, std::string& label, float& total);
    // Labels and drops the notes of stack `index`.
    void DropStack(DollorSpawnMove& d, int index, const std::string& label);
    // Thickness and columns of the paper now at the press, and the dwell time of dropped notes.
    void UpdateFromPaper(DollorSpawnMove& d);

private:
    int SealValueUnder(const DollorSpawnMove& d, Dollor* note) const;
    // An empty stack, with the storage of one of an earlier print when there is one.
    std::vector<Ref<Dollor>> NewStack();

    std::vector<std::vector<Ref<Dollor>>> spareStacks_;

    std::vector<Dollor*> leftovers_;  // notes still under the cut carriage
};

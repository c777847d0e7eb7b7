// The console commands of the engine core, and the registry through which other modules
// (interface, input, renderer, services) add theirs to every interpreter.
#pragma once
#include <functional>

#include "engine/console/console.h"

class Component;
class TypeInfo;

namespace console {

// Adds the core commands: prefs, scene, run, frames, timescale, call, get, set, active, log.
void AddCoreCommands(Interpreter& in);

// Modules register a function that adds their commands; MakeInterpreter applies all of them.
void AddCommandSet(std::function<void(Interpreter&)> adder);
Interpreter MakeInterpreter();

// "Component.member" or "Component.member[3]": the component's static instance (or the first
// live component of that class), the member name and the index (-1 when none).
struct Target {
    Component* component = nullptr;
    const ::TypeInfo* type = nullptr;
    std::string member;
    int index = -1;
};
bool ResolveTarget(const std::string& spec, bool needInstance, Target& out, std::string& why);

}  // namespace console

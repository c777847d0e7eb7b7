// Everything game code may reach of the engine core, in one include.
#pragma once
#include "platform/coroutine.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/reflect.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/time.h"

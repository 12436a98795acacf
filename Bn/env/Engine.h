// The engine's part in the net model's services table (NetModel/EngineServices.h) and the
// inference's in the engine's own (Bn/core/InferenceServices.h): put in force at the
// environment's first start step, so that every net freed or checked after it reaches the
// engine's undo, inference, evidence and file records, and every edit and finding the
// belief updating.
#pragma once

void RegisterEngine_bn();

// The engine's part in the net model's services table (NetModel/EngineServices.h): put in
// force at the environment's first start step, so that every net freed or checked after it
// reaches the engine's undo, inference, evidence and file records.
#pragma once

void RegisterEngine_bn();

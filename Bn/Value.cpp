// The value record: making raw storage a record and releasing its likelihood. Marker
// addresses stand in the likelihood field without being owned.
#include "Bn/Value.h"

#include "Basic/Memory.h"

Value::~Value() {
    freelikelihood();
}

void Value::init() {
    value = UNDEF_DBL;
    state = UNDEF_STATE;
    likelihood = nullptr;
}

void Value::freelikelihood() {
    if (likelihood != NADDR && likelihood != UNDEF_PTR) freemem_ut(likelihood);
    likelihood = nullptr;
}

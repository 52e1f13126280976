#include "fpenvironment.h"

// The fault builds of the tests link a definition of their own in place of
// this one.
fpenvironment enterkernelthreadarithmetic() { return enterkernelarithmetic(); }

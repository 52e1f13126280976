#include "energy.h"

// Windows shows package energy only to a vendor's driver.
energysample readenergy() { return {{}, energyunreadable::nosystem}; }

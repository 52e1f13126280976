// The clock of quorv's processors under load: the dependent-addition probe
// on every thread of the runtime's team at once, after the table.
#pragma once

// The median of the team's clocks in MHz; 0 when none was measured.
double teamclockmhz(int nthreads);

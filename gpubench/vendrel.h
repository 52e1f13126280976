// The GPU benchmark's entry: options, log "CudaLog.txt", title, device
// report, then the standard sequence or the reliability mode. Returns the
// exit status (device errors end the process with -1 on their own).
#pragma once

int vendrelmain(int argc, char** argv);

// Cores per multiprocessor of a device of compute capability major.minor.
int corespermultiprocessor(int major, int minor, bool simulated);

#include "high/High.h"
#include "low/Low.h"
#include "peer/Peer.h"

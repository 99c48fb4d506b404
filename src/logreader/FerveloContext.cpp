#include "logreader/FerveloContext.h"

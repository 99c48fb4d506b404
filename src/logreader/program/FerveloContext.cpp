#include "logreader/program/FerveloContext.h"

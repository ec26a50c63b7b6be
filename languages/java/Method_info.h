// A method of a class file.
#pragma once

#include "languages/java/Fieldref_info.h"

struct Method_info : Fieldref_info {
};

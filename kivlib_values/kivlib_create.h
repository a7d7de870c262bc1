// Creation of a component whose class is known only at run time.
#pragma once

#include "classes.h"

// Creates an instance of `componentClass` owned by `owner` through the class's own factory,
// so that the most derived constructor runs. Exceptions of the constructor pass on; a null or
// abstract class raises EComponentError.
TComponent* KivCreateOwnedComponent(TComponent* owner, TComponentClass componentClass);

/*
 * Checks for a null class, then lets the class object construct.
 */
#include "kivlib_create.h"

TComponent* KivCreateOwnedComponent(TComponent* owner, TComponentClass componentClass) {
  if (!componentClass) throw EComponentError("Cannot create a component of no class");
  return componentClass->Create(owner);
}

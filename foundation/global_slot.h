// The slot of a global service object: where a layer finds the one object of its kind.
//
// The global service objects are built in one fixed order by the program's table of global
// objects (shell/global_objects.cpp), which stands above every layer. Right after building
// an object the table puts it into its slot, so each layer's accessor reads the slot and no
// layer has to name the one that builds its objects. `Tag` tells apart two objects of one
// type (two Packages, two Tools).
//
//   inline HeapPackage& TheHeap() { return GlobalSlot<HeapPackage>::Get(); }
//   GlobalSlot<HeapPackage>::Put(heapPackage);   // in the table, right after building it
#pragma once

template <class T, int Tag = 0>
class GlobalSlot {
 public:
  static T& Get() { return *object; }
  static void Put(T& built) { object = &built; }

 private:
  static inline T* object = nullptr;
};

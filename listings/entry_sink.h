// EntrySink: where a listing hands its entries one by one, in the order it finds them, so
// that a large directory is merged as it is read instead of standing whole beside what it is
// merged into (the merged model's ListingMerge is one).
#pragma once

class Item;

class EntrySink {
 public:
  // Takes over one user of the entry (a NameEntry).
  virtual void MTakeV(Item* entry) = 0;

 protected:
  ~EntrySink() = default;
};

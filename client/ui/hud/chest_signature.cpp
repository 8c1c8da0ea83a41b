/*
 * Boils the trade chest down to 64 bits by streaming it through a small hash. chest_signature
 * walks the slots and the coins; write packs the bytes into eight-byte words, compress mixes each
 * full word into the four state words, and finish adds the rest and folds the state into one
 * number. A hasher serves one message, since finish alters the state and resets nothing.
 */
#include "client/ui/hud/chest_signature.hpp"

#include <bit>
#include <cstddef>
#include <string_view>

namespace client {

namespace {

// SipHash with one compression round and three finalisation rounds, fed in pieces of any length.
class SipHash13 {
 public:
  void write(const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      // The first byte lands lowest: 0x01 followed by 0x02 leaves 0x0201 pending.
      pending_ |= static_cast<uint64_t>(bytes[i]) << (8 * pending_count_);
      if (++pending_count_ == 8) {
        compress(pending_);
        pending_ = 0;
        pending_count_ = 0;
      }
    }
    length_ += count;
  }
  void write_byte(unsigned char byte) { write(&byte, 1); }
  void write_text(std::string_view text) {
    write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  }
  // Little-endian whatever the machine's order.
  void write_le(uint64_t value, std::size_t width) {
    unsigned char bytes[8];
    for (std::size_t i = 0; i < width; ++i)
      bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    write(bytes, width);
  }

  uint64_t finish() {
    // At most seven bytes are pending here, so the top byte is free for the length modulo 256. It
    // tells an empty message from a single 0x00, which leaves pending_ at 0 as well.
    const uint64_t last = pending_ | (static_cast<uint64_t>(length_ & 0xFF) << 56);
    compress(last);
    v2_ ^= 0xFF;
    round();
    round();
    round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  void compress(uint64_t word) {
    v3_ ^= word;
    round();
    v0_ ^= word;
  }
  void round() {
    v0_ += v1_;
    v1_ = std::rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = std::rotl(v0_, 32);
    v2_ += v3_;
    v3_ = std::rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = std::rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = std::rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = std::rotl(v2_, 32);
  }

  // The initial words with both key words 0.
  uint64_t v0_ = 0x736f6d6570736575;
  uint64_t v1_ = 0x646f72616e646f6d;
  uint64_t v2_ = 0x6c7967656e657261;
  uint64_t v3_ = 0x7465646279746573;
  uint64_t pending_ = 0;
  std::size_t pending_count_ = 0;
  uint64_t length_ = 0;
};

}  // namespace

uint64_t chest_signature(const std::optional<shared::ChestSnapshot>& chest) {
  SipHash13 hash;
  if (chest) {
    for (const auto& slot : chest->items.slots) {
      if (!slot) {
        // The mark keeps positions apart, so moving an item to another slot changes the number.
        hash.write_byte(0x00);
        continue;
      }
      hash.write_text(slot->name);
      // 0xFF occurs in no UTF-8 text, so it marks where such a name ends and the amount begins.
      hash.write_byte(0xFF);
      hash.write_le(static_cast<uint32_t>(slot->amount), 4);
    }
    hash.write_le(static_cast<uint64_t>(chest->coins), 8);
  }
  return hash.finish();
}

}  // namespace client

// Payload sizes of the record kinds by message id, for tests that compare
// whole records; 0 for ids without a record of known size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sarnel::testing {

// Looks up how many bytes a record of a given message id has, so that tests can compare whole
// records. The rows are scanned in order and the first range holding the id gives the size; an id
// in no range gives 0, which a caller must take as "size not known" and not as an empty record.
inline size_t recordSize(uint32_t id) {
    struct Row {
        // Both ends belong to the range: 63 falls in {61, 65} and gives 3872, while 76 lies
        // between {74, 75} and {77, 77} and gives 0.
        uint32_t first, last;
        size_t size;
    };
    static constexpr Row kSizes[] = {
        {1, 1, 88},      {2, 2, 80},      {3, 3, 64},      {4, 4, 2528},    {5, 5, 64},
        {6, 6, 68},      {7, 7, 68},      {8, 8, 48},      {9, 9, 44},      {21, 21, 88},
        {22, 22, 80},    {23, 23, 64},    {24, 24, 2528},  {25, 25, 64},    {26, 26, 68},
        {27, 27, 68},    {28, 28, 48},    {29, 29, 44},    {30, 30, 128},   {31, 31, 112},
        {32, 32, 72},    {33, 33, 52},    {35, 35, 44},    {36, 36, 60},    {41, 41, 104},
        {42, 42, 32},    {43, 43, 104},   {44, 44, 96},    {45, 46, 104},   {50, 50, 104},
        {53, 53, 40},    {54, 54, 200},   {61, 65, 3872},  {71, 71, 104},   {72, 72, 32},
        {73, 73, 96},    {74, 75, 104},   {77, 77, 24},    {78, 78, 80},    {79, 79, 96},
        {80, 80, 1564},  {81, 81, 2520},  {82, 82, 168},   {83, 83, 36},    {85, 85, 12},
        {86, 86, 20},    {90, 90, 3104},  {101, 101, 72},  {102, 102, 144}, {103, 103, 2524},
        {104, 104, 12272}, {105, 105, 80}, {106, 106, 120}, {151, 151, 72},
    };
    for (const auto& r : kSizes)
        if (id >= r.first && id <= r.last) return r.size;
    return 0;
}

}  // namespace sarnel::testing

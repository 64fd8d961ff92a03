#pragma once

// The names of the curve rows as lists for the preprocessor: each list calls X with every row number of its
// family, in order. The rows and their pointer tables are declared from these lists, so every row keeps its
// own exported name while its values are computed when the library loads.

// clang-format off

// Gains d = 0 .. 31 of one peaking Q code q: X(q, d).
#define EQ_PEQ_GAINS(X, q) \
    X(q, 0) X(q, 1) X(q, 2) X(q, 3) X(q, 4) X(q, 5) X(q, 6) X(q, 7) \
    X(q, 8) X(q, 9) X(q, 10) X(q, 11) X(q, 12) X(q, 13) X(q, 14) X(q, 15) \
    X(q, 16) X(q, 17) X(q, 18) X(q, 19) X(q, 20) X(q, 21) X(q, 22) X(q, 23) \
    X(q, 24) X(q, 25) X(q, 26) X(q, 27) X(q, 28) X(q, 29) X(q, 30) X(q, 31)

// Peaking Q codes 0 .. 61: EQ_PEQ_GAINS(X, q) for each.
#define EQ_PEQ_ROWS(X) \
    EQ_PEQ_GAINS(X, 0) EQ_PEQ_GAINS(X, 1) EQ_PEQ_GAINS(X, 2) EQ_PEQ_GAINS(X, 3) \
    EQ_PEQ_GAINS(X, 4) EQ_PEQ_GAINS(X, 5) EQ_PEQ_GAINS(X, 6) EQ_PEQ_GAINS(X, 7) \
    EQ_PEQ_GAINS(X, 8) EQ_PEQ_GAINS(X, 9) EQ_PEQ_GAINS(X, 10) EQ_PEQ_GAINS(X, 11) \
    EQ_PEQ_GAINS(X, 12) EQ_PEQ_GAINS(X, 13) EQ_PEQ_GAINS(X, 14) EQ_PEQ_GAINS(X, 15) \
    EQ_PEQ_GAINS(X, 16) EQ_PEQ_GAINS(X, 17) EQ_PEQ_GAINS(X, 18) EQ_PEQ_GAINS(X, 19) \
    EQ_PEQ_GAINS(X, 20) EQ_PEQ_GAINS(X, 21) EQ_PEQ_GAINS(X, 22) EQ_PEQ_GAINS(X, 23) \
    EQ_PEQ_GAINS(X, 24) EQ_PEQ_GAINS(X, 25) EQ_PEQ_GAINS(X, 26) EQ_PEQ_GAINS(X, 27) \
    EQ_PEQ_GAINS(X, 28) EQ_PEQ_GAINS(X, 29) EQ_PEQ_GAINS(X, 30) EQ_PEQ_GAINS(X, 31) \
    EQ_PEQ_GAINS(X, 32) EQ_PEQ_GAINS(X, 33) EQ_PEQ_GAINS(X, 34) EQ_PEQ_GAINS(X, 35) \
    EQ_PEQ_GAINS(X, 36) EQ_PEQ_GAINS(X, 37) EQ_PEQ_GAINS(X, 38) EQ_PEQ_GAINS(X, 39) \
    EQ_PEQ_GAINS(X, 40) EQ_PEQ_GAINS(X, 41) EQ_PEQ_GAINS(X, 42) EQ_PEQ_GAINS(X, 43) \
    EQ_PEQ_GAINS(X, 44) EQ_PEQ_GAINS(X, 45) EQ_PEQ_GAINS(X, 46) EQ_PEQ_GAINS(X, 47) \
    EQ_PEQ_GAINS(X, 48) EQ_PEQ_GAINS(X, 49) EQ_PEQ_GAINS(X, 50) EQ_PEQ_GAINS(X, 51) \
    EQ_PEQ_GAINS(X, 52) EQ_PEQ_GAINS(X, 53) EQ_PEQ_GAINS(X, 54) EQ_PEQ_GAINS(X, 55) \
    EQ_PEQ_GAINS(X, 56) EQ_PEQ_GAINS(X, 57) EQ_PEQ_GAINS(X, 58) EQ_PEQ_GAINS(X, 59) \
    EQ_PEQ_GAINS(X, 60) EQ_PEQ_GAINS(X, 61)

// Even row numbers 0 .. 86 and 0 .. 88 (second-order high-pass and band-pass rows).
#define EQ_EVEN_TO_86(X) \
    X(0) X(2) X(4) X(6) X(8) X(10) X(12) X(14) X(16) X(18) X(20) X(22) \
    X(24) X(26) X(28) X(30) X(32) X(34) X(36) X(38) X(40) X(42) X(44) X(46) \
    X(48) X(50) X(52) X(54) X(56) X(58) X(60) X(62) X(64) X(66) X(68) X(70) \
    X(72) X(74) X(76) X(78) X(80) X(82) X(84) X(86)
#define EQ_EVEN_TO_88(X) EQ_EVEN_TO_86(X) X(88)

// Even row numbers 0 .. 110 and 0 .. 112 (notch rows).
#define EQ_EVEN_TO_110(X) \
    X(0) X(2) X(4) X(6) X(8) X(10) X(12) X(14) X(16) X(18) X(20) X(22) \
    X(24) X(26) X(28) X(30) X(32) X(34) X(36) X(38) X(40) X(42) X(44) X(46) \
    X(48) X(50) X(52) X(54) X(56) X(58) X(60) X(62) X(64) X(66) X(68) X(70) \
    X(72) X(74) X(76) X(78) X(80) X(82) X(84) X(86) X(88) X(90) X(92) X(94) \
    X(96) X(98) X(100) X(102) X(104) X(106) X(108) X(110)
#define EQ_EVEN_TO_112(X) EQ_EVEN_TO_110(X) X(112)

// Rows 0 .. 35 (first-order shelves).
#define EQ_TO_35(X) \
    X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) \
    X(12) X(13) X(14) X(15) X(16) X(17) X(18) X(19) X(20) X(21) X(22) X(23) \
    X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32) X(33) X(34) X(35)

// Rows 0 .. 69 (second-order shelves).
#define EQ_TO_69(X) \
    X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) \
    X(12) X(13) X(14) X(15) X(16) X(17) X(18) X(19) X(20) X(21) X(22) X(23) \
    X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32) X(33) X(34) X(35) \
    X(36) X(37) X(38) X(39) X(40) X(41) X(42) X(43) X(44) X(45) X(46) X(47) \
    X(48) X(49) X(50) X(51) X(52) X(53) X(54) X(55) X(56) X(57) X(58) X(59) \
    X(60) X(61) X(62) X(63) X(64) X(65) X(66) X(67) X(68) X(69)

// clang-format on

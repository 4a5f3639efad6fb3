// Writes tests/data/ext80_tables.exact: the exact values of the software
// logarithm's and exponential's table entries (core/src/ext80_math_tables.inc)
// to 192 bits, from GNU MPFR at 320 bits, independently of the Python
// generator that writes the tables (scripts/gen_tables.py). The core test
// Ext80Tables checks each entry against these bits in milliseconds.
//
//   g++ -std=c++20 -O2 tests/tools/ext80_tables_exact.cpp -lmpfr -lgmp -o /tmp/exact
//   /tmp/exact > tests/data/ext80_tables.exact
//
// One line per entry: name, index, sign (+ or -), e and the first 192 bits M
// of the significand in hex, value = M 2^(e - 191) truncated; a zero is
// "+ 0 0".
#include <gmp.h>
#include <mpfr.h>

#include <cstdio>
#include <string>

namespace {

mpfr_t v, t;

void Print(const char* name, int index) {
    if (mpfr_zero_p(v)) {
        std::printf("%s %d + 0 0\n", name, index);
        return;
    }
    mpz_t z;
    mpz_init(z);
    mpfr_t a;
    mpfr_init2(a, 192);
    mpfr_abs(t, v, MPFR_RNDN);
    mpfr_set(a, t, MPFR_RNDZ);                     // truncated to 192 bits
    const mpfr_exp_t exp = mpfr_get_z_2exp(z, a);  // a = z 2^exp, z with 192 bits
    // value = z 2^exp = z 2^(e - 191): e = exp + 191
    char* hex = mpz_get_str(nullptr, 16, z);
    std::printf("%s %d %c %ld %s\n", name, index, mpfr_sgn(v) < 0 ? '-' : '+', static_cast<long>(exp + 191), hex);
    free(hex);
    mpfr_clear(a);
    mpz_clear(z);
}

int Reciprocal(int j) {  // as the generator chooses it; the test checks the table's copy
    if (j == 0 || j == 127) return 32768;
    mpfr_set_d(t, 128 + j + 0.5, MPFR_RNDN);
    mpfr_div_ui(t, t, j < 64 ? 128 : 256, MPFR_RNDN);
    mpfr_ui_div(t, 32768, t, MPFR_RNDN);
    return static_cast<int>(mpfr_get_si(t, MPFR_RNDN));
}

// The second reduction's s_k * 2^24, nearest to 2^24 / (1 + k 2^-14).
int SecondReciprocal(int k) {
    mpfr_set_ui_2exp(t, 1, 38, MPFR_RNDN);
    mpfr_div_si(t, t, 16384 + k, MPFR_RNDN);
    return static_cast<int>(mpfr_get_si(t, MPFR_RNDN));
}

// The k that Log's second reduction reaches (z 2^14 rounded, |z| < 2^-7 and
// above -2^-8); the core test checks that these cover the table exactly.
constexpr int kFirstK = -64, kLastK = 128;

// A reciprocal r 2^-bits of Log's tables and -ln of it.
void PrintReciprocal(const char* name, const char* logName, int index, int r, int bits) {
    mpfr_set_si(t, r, MPFR_RNDN);
    mpfr_div_2ui(t, t, bits, MPFR_RNDN);
    mpfr_log(v, t, MPFR_RNDN);
    mpfr_neg(v, v, MPFR_RNDN);
    Print(logName, index);
    std::printf("%s %d %d\n", name, index, r);
}

}  // namespace

int main() {
    mpfr_inits2(320, v, t, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_log2(v, MPFR_RNDN);
    Print("kLn2", 0);
    mpfr_div_ui(v, v, 64, MPFR_RNDN);
    Print("kLn2Over64", 0);
    for (int j = 0; j < 64; ++j) {
        mpfr_set_si(t, j, MPFR_RNDN);
        mpfr_div_ui(t, t, 64, MPFR_RNDN);
        mpfr_exp2(v, t, MPFR_RNDN);
        Print("kExp2Table", j);
    }
    for (int j = 0; j < 128; ++j) PrintReciprocal("kLogReciprocal", "kLogOfInverse", j, Reciprocal(j), 15);
    for (int k = kFirstK; k <= kLastK; ++k)
        PrintReciprocal("kLogSecondReciprocal", "kLogOfSecondInverse", k, SecondReciprocal(k), 24);
    mpfr_clears(v, t, static_cast<mpfr_ptr>(nullptr));
    return 0;
}

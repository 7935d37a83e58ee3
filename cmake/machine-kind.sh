# Sourced by test-all.sh and run-designer.sh: decides, in one place, whether
# 32-bit Windows programs here run through a user-mode emulator (slow to start
# and unreliable with threads) and so whether the x86-64 build under 64-bit
# Wine stands in for them. Sets kiv_emulated to 1 or 0.
#
# KIV_EMULATED_32=1 takes the emulated way on any machine; KIV_EMULATED_32=0
# keeps the 32-bit programs even where they are emulated. It chooses the way
# only: the test programs learn that they run through the emulator from
# KIV_TEST_UNDER_EMULATOR, which test-all.sh sets for the emulated stage alone.
case "${KIV_EMULATED_32:-}" in
1) kiv_emulated=1 ;;
0) kiv_emulated=0 ;;
*)
  kiv_emulated=0
  # setup-debian.sh registers qemu for 32-bit programs only where the kernel
  # cannot execute them itself.
  if grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386; then kiv_emulated=1; fi
  ;;
esac

; blink.asm - toggles an LED on RB0 about twice a second (4 MHz crystal, XT).
; Build: gpasm -a inhx8m blink.asm
; No __CONFIG here: the configuration word comes from the programmer's settings.
        list    p=16f84
        radix   dec
        errorlevel -302         ; TRISB is reached through RP0, as intended

STATUS  equ     0x03
PORTB   equ     0x06
TRISB   equ     0x86
RP0     equ     5
COUNT1  equ     0x0C
COUNT2  equ     0x0D
COUNT3  equ     0x0E

        org     0
start:  bsf     STATUS, RP0     ; bank 1
        clrf    TRISB           ; port B all outputs
        bcf     STATUS, RP0     ; bank 0
        clrf    PORTB
loop:   movlw   1
        xorwf   PORTB, f        ; toggle RB0
        call    delay
        goto    loop

; About 250 ms at 1 us per instruction.
delay:  movlw   2
        movwf   COUNT3
d3:     movlw   164
        movwf   COUNT2
d2:     clrf    COUNT1
d1:     decfsz  COUNT1, f
        goto    d1
        decfsz  COUNT2, f
        goto    d2
        decfsz  COUNT3, f
        goto    d3
        return

        end

/*
 * Register-level back end of the controller library for the Vantor board
 * (TM4C1233H6PZ at 80 MHz). Pins are named in q_pins.h.
 *
 * Interrupts: SysTick every millisecond (timers, clock, analogue scan,
 * serial stream), UART0 (commands from the PC, queued output), timer 2 A
 * (servo pulses), I2C0 (answers to a master, on a sub board only).
 */
#include "q_internal.h"
#include "q_pins.h"

#if defined(USE_HMC) || defined(USE_BNO) || defined(USE_DIR)
#include <math.h>
#endif

static const q_pin_t q_cn_pin[Q_CN_COUNT] = Q_CN_PINS;
static const q_motor_pin_t q_motor_pin[3] = Q_MOTOR_PINS;
static const q_pin_t q_led_pin[LED_COUNT] = Q_LED_PINS;

#define Q_PIN_ANALOG 0
#define Q_PIN_OUTPUT 1
#define Q_PIN_INPUT 2
static uint8_t q_pin_mode[Q_CN_COUNT];

#define Q_MOTOR_PERIOD (Q_SYSCLK_HZ / Q_MOTOR_PWM_HZ)
#define Q_TX_SIZE 1024u
static volatile uint8_t q_tx_ring[Q_TX_SIZE];
static volatile uint16_t q_tx_head, q_tx_tail;

/* ---- interrupt masking ----------------------------------------------------- */

static inline uint32_t q_irq_save(void)
{
    uint32_t primask;
    __asm volatile("mrs %0, primask\n cpsid i" : "=r"(primask)::"memory");
    return primask;
}

static inline void q_irq_restore(uint32_t primask)
{
    __asm volatile("msr primask, %0" ::"r"(primask) : "memory");
}

/* ---- time measurement (timer 3, 32-bit, free running down-counter) -------- */

static uint32_t q_cycles(void)
{
    return REG32(Q_MEASURE_TIMER + TIMER_TAR);
}

static void q_delay_us(uint32_t us)
{
    uint32_t start = q_cycles();
    uint32_t span = us * (Q_SYSCLK_HZ / 1000000u);
    while ((uint32_t)(start - q_cycles()) < span) {
    }
}

/* ---- pins ------------------------------------------------------------------------ */

static void q_gpio_unlock(uint32_t port, uint8_t mask)
{
    GPIO_REG(port, GPIO_LOCK) = GPIO_LOCK_KEY;
    GPIO_REG(port, GPIO_CR) |= mask;
    GPIO_REG(port, GPIO_LOCK) = 0;
}

static void q_pin_digital(const q_pin_t *p, int output)
{
    uint8_t bit = (uint8_t)(1u << p->pin);
    GPIO_REG(p->port, GPIO_AMSEL) &= ~(uint32_t)bit;
    GPIO_REG(p->port, GPIO_AFSEL) &= ~(uint32_t)bit;
    GPIO_REG(p->port, GPIO_PCTL) &= ~(0xFu << (p->pin * 4u));
    if (output) {
        GPIO_REG(p->port, GPIO_DIR) |= bit;
    } else {
        GPIO_REG(p->port, GPIO_DIR) &= ~(uint32_t)bit;
    }
    GPIO_REG(p->port, GPIO_DEN) |= bit;
}

static void q_pin_analog(const q_pin_t *p)
{
    uint8_t bit = (uint8_t)(1u << p->pin);
    GPIO_REG(p->port, GPIO_DIR) &= ~(uint32_t)bit;
    GPIO_REG(p->port, GPIO_DEN) &= ~(uint32_t)bit;
    GPIO_REG(p->port, GPIO_AFSEL) |= bit;
    GPIO_REG(p->port, GPIO_AMSEL) |= bit;
}

static void q_pin_write(const q_pin_t *p, int level)
{
    GPIO_DATA(p->port, 1u << p->pin) = level ? 0xFFu : 0u;
}

static int q_pin_read(const q_pin_t *p)
{
    return GPIO_DATA(p->port, 1u << p->pin) != 0u;
}

static void q_cn_mode(int cn, uint8_t mode)
{
    if (q_pin_mode[cn] == mode) return;
    q_pin_mode[cn] = mode;
    if (mode == Q_PIN_ANALOG) {
        q_pin_analog(&q_cn_pin[cn]);
    } else {
        q_pin_digital(&q_cn_pin[cn], mode == Q_PIN_OUTPUT);
    }
}

/* ---- clock and peripherals ------------------------------------------------------ */

static void q_clock_80mhz(void)
{
    SYSCTL_RCC2 |= 0x80000000u;                              /* USERCC2 */
    SYSCTL_RCC2 |= 0x00000800u;                              /* BYPASS2 */
    SYSCTL_RCC = (SYSCTL_RCC & ~0x000007C1u) | (0x15u << 6); /* 16 MHz crystal, oscillator on */
    SYSCTL_RCC2 &= ~0x00000070u;                             /* main oscillator */
    SYSCTL_RCC2 &= ~0x00002000u;                             /* PLL on */
    SYSCTL_RCC2 |= 0x40000000u;                              /* 400 MHz PLL output */
    SYSCTL_RCC2 = (SYSCTL_RCC2 & ~0x1FC00000u) | (4u << 22); /* / 5 = 80 MHz */
    while ((SYSCTL_RIS & SYSCTL_RIS_PLLLRIS) == 0u) {
    }
    SYSCTL_RCC2 &= ~0x00000800u; /* run from the PLL */
}

static void q_uart_init(void)
{
    uint32_t div64 = (Q_SYSCLK_HZ * 4u + Q_UART_BAUD / 2u) / Q_UART_BAUD; /* 64 * clk / (16 * baud) */
    SYSCTL_RCGCUART |= 0x01u;
    GPIO_REG(Q_UART_PORT, GPIO_AFSEL) |= Q_UART_PINS;
    GPIO_REG(Q_UART_PORT, GPIO_PCTL) = (GPIO_REG(Q_UART_PORT, GPIO_PCTL) & ~0xFFu) | Q_UART_PCTL;
    GPIO_REG(Q_UART_PORT, GPIO_DEN) |= Q_UART_PINS;
    GPIO_REG(Q_UART_PORT, GPIO_AMSEL) &= ~Q_UART_PINS;
    REG32(UART0_BASE + UART_CTL) = 0;
    REG32(UART0_BASE + UART_IBRD) = div64 / 64u;
    REG32(UART0_BASE + UART_FBRD) = div64 % 64u;
    REG32(UART0_BASE + UART_LCRH) = 0x70u; /* 8 bits, no parity, one stop bit, FIFOs */
    REG32(UART0_BASE + UART_IFLS) = 0x00u; /* interrupt at 1/8 full (rx) / 1/8 empty (tx) */
    REG32(UART0_BASE + UART_IM) = UART_INT_RX | UART_INT_RT;
    REG32(UART0_BASE + UART_CTL) = 0x301u; /* RXE, TXE, UARTEN */
    NVIC_EN0 = 1u << INT_UART0;
}

static void q_i2c_init(void)
{
    SYSCTL_RCGCI2C |= 0x01u;
    GPIO_REG(Q_I2C_PORT, GPIO_AFSEL) |= Q_I2C_SCL | Q_I2C_SDA;
    GPIO_REG(Q_I2C_PORT, GPIO_ODR) |= Q_I2C_SDA;
    GPIO_REG(Q_I2C_PORT, GPIO_DEN) |= Q_I2C_SCL | Q_I2C_SDA;
    GPIO_REG(Q_I2C_PORT, GPIO_PCTL) = (GPIO_REG(Q_I2C_PORT, GPIO_PCTL) & ~0xFF00u) | Q_I2C_PCTL;
    REG32(I2C0_BASE + I2C_MCR) = I2C_MCR_MFE;
    REG32(I2C0_BASE + I2C_MTPR) = Q_SYSCLK_HZ / (20u * Q_I2C_KHZ * 1000u) - 1u;
#if defined(USE_I2C_SLAVE) && defined(SUB_ADRS)
    REG32(I2C0_BASE + I2C_SOAR) = (uint32_t)(SUB_ADRS) >> 1;
    REG32(I2C0_BASE + I2C_MCR) = I2C_MCR_MFE | I2C_MCR_SFE;
    REG32(I2C0_BASE + I2C_SCSR) = 0x01u; /* slave operation on */
    REG32(I2C0_BASE + I2C_SIMR) = 0x01u; /* data interrupt */
    NVIC_EN0 = 1u << INT_I2C0;
#endif
}

static void q_adc_init(void)
{
    SYSCTL_RCGCADC |= 0x01u;
    q_delay_us(2);
    REG32(ADC0_BASE + ADC_ACTSS) &= ~ADC_SS3;
    REG32(ADC0_BASE + ADC_EMUX) &= ~0xF000u;  /* sequencer 3 started by software */
    REG32(ADC0_BASE + ADC_SSCTL3) = 0x06u;    /* one sample, end of sequence, flag */
    REG32(ADC0_BASE + ADC_ACTSS) |= ADC_SS3;
}

static void q_timers_init(void)
{
    int i;
    SYSCTL_RCGCTIMER |= 0x0Fu; /* timers 0 .. 3 */
    while ((SYSCTL_PRTIMER & 0x0Fu) != 0x0Fu) {
    }
    /* timer 3: 32-bit free-running down-counter for pulse measurement */
    REG32(Q_MEASURE_TIMER + TIMER_CTL) = 0;
    REG32(Q_MEASURE_TIMER + TIMER_CFG) = 0;
    REG32(Q_MEASURE_TIMER + TIMER_TAMR) = TIMER_MR_PERIODIC;
    REG32(Q_MEASURE_TIMER + TIMER_TAILR) = 0xFFFFFFFFu;
    REG32(Q_MEASURE_TIMER + TIMER_CTL) = TIMER_CTL_TAEN;
    /* motor PWM: 16-bit halves in PWM mode */
    for (i = 0; i < 3; i++) {
        const q_motor_pin_t *m = &q_motor_pin[i];
        uint8_t bit = (uint8_t)(1u << m->pwm_pin);
        if (!m->timer_b || i == 0) {
            REG32(m->timer + TIMER_CTL) = 0;
            REG32(m->timer + TIMER_CFG) = 0x04u;
        }
        REG32(m->timer + (m->timer_b ? TIMER_TBMR : TIMER_TAMR)) = TIMER_MR_PWM;
        REG32(m->timer + (m->timer_b ? TIMER_TBILR : TIMER_TAILR)) = Q_MOTOR_PERIOD - 1u;
        REG32(m->timer + (m->timer_b ? TIMER_TBMATCHR : TIMER_TAMATCHR)) = Q_MOTOR_PERIOD - 1u;
        REG32(m->timer + TIMER_CTL) |= m->timer_b ? TIMER_CTL_TBEN : TIMER_CTL_TAEN;
        GPIO_REG(m->pwm_port, GPIO_AFSEL) |= bit;
        GPIO_REG(m->pwm_port, GPIO_PCTL) =
            (GPIO_REG(m->pwm_port, GPIO_PCTL) & ~(0xFu << (m->pwm_pin * 4u))) |
            (Q_MOTOR_PCTL << (m->pwm_pin * 4u));
        GPIO_REG(m->pwm_port, GPIO_DEN) |= bit;
        GPIO_REG(m->dir_port, GPIO_DIR) |= (uint32_t)(m->dir_fwd | m->dir_rev);
        GPIO_REG(m->dir_port, GPIO_DEN) |= (uint32_t)(m->dir_fwd | m->dir_rev);
        GPIO_DATA(m->dir_port, m->dir_fwd | m->dir_rev) = 0;
    }
    /* timer 2 A: servo pulses, one shot after another */
    REG32(Q_SERVO_TIMER + TIMER_CTL) = 0;
    REG32(Q_SERVO_TIMER + TIMER_CFG) = 0;
    REG32(Q_SERVO_TIMER + TIMER_TAMR) = TIMER_MR_ONESHOT;
    REG32(Q_SERVO_TIMER + TIMER_TAILR) = Q_SYSCLK_HZ / 50u; /* first frame: 20 ms */
    REG32(Q_SERVO_TIMER + TIMER_IMR) = TIMER_INT_TATO;
    NVIC_EN0 = 1u << INT_TIMER2A;
    REG32(Q_SERVO_TIMER + TIMER_CTL) = TIMER_CTL_TAEN;
}

#if defined(USE_LCD)
static void q_lcd_command(uint8_t cmd)
{
    uint8_t b[2];
    b[0] = 0x00;
    b[1] = cmd;
    i2c_write(Q_I2C_LCD, b, 2);
    q_delay_us(50);
}

static void q_lcd_init(void)
{
    static const uint8_t init[] = {0x38, 0x39, 0x14, 0x70, 0x56, 0x6C};
    unsigned i;
    q_delay_us(40000);
    for (i = 0; i < sizeof init; i++) q_lcd_command(init[i]);
    q_delay_us(200000);
    q_lcd_command(0x38);
    q_lcd_command(0x0C);
    q_lcd_command(0x01);
    q_delay_us(2000);
}
#endif

#if defined(USE_BNO)
static void q_bno_init(void)
{
    uint8_t b[2];
    b[0] = 0x3D; /* operation mode: fusion of all nine axes */
    b[1] = 0x0C;
    i2c_write(Q_I2C_BNO, b, 2);
    q_delay_us(20000);
}
#elif defined(USE_HMC)
static void q_hmc_init(void)
{
    uint8_t b[2];
    b[0] = 0x02; /* mode: continuous measurement */
    b[1] = 0x00;
    i2c_write(Q_I2C_HMC, b, 2);
}
#endif

void q_port_init(void)
{
    int i;
    q_clock_80mhz();
    SYSCTL_RCGCGPIO |= Q_PORTS_USED;
    while ((SYSCTL_PRGPIO & Q_PORTS_USED) != Q_PORTS_USED) {
    }
    q_gpio_unlock(GPIO_PORTD, 0x80u); /* PD7 is locked after reset */
    q_timers_init();
    for (i = 0; i < LED_COUNT; i++) {
        q_pin_digital(&q_led_pin[i], 1);
        q_pin_write(&q_led_pin[i], 0);
    }
    GPIO_REG(Q_START_PORT, GPIO_DIR) &= ~Q_START_PIN;
    GPIO_REG(Q_START_PORT, GPIO_PUR) |= Q_START_PIN;
    GPIO_REG(Q_START_PORT, GPIO_DEN) |= Q_START_PIN;
    for (i = 0; i < Q_CN_COUNT; i++) {
        q_pin_mode[i] = 0xFF;
        switch (q_roles[i]) {
        case Q_ROLE_OUTPUT:
        case Q_ROLE_SERVO:
            q_cn_mode(i, Q_PIN_OUTPUT);
            break;
        case Q_ROLE_PING:
            q_cn_mode(i, Q_PIN_INPUT);
            break;
        default:
            q_cn_mode(i, Q_PIN_ANALOG);
            break;
        }
    }
    q_adc_init();
    q_uart_init();
    q_i2c_init();
#if defined(USE_LCD)
    q_lcd_init();
#endif
#if defined(USE_BNO)
    q_bno_init();
#elif defined(USE_HMC)
    q_hmc_init();
#endif
    SYSTICK_LOAD = Q_SYSCLK_HZ / 1000u - 1u;
    SYSTICK_VAL = 0;
    SYSTICK_CTRL = 0x07u; /* core clock, interrupt, on */
}

int q_port_start_pressed(void)
{
    return (GPIO_DATA(Q_START_PORT, Q_START_PIN) & Q_START_PIN) == 0u;
}

void q_port_idle(void)
{
    __asm volatile("wfi");
}

/* ---- analogue scan: one conversion a millisecond, round robin ---------------- */

static void q_adc_step(void)
{
    static int cn = -1;
    int i;
    if (cn >= 0 && (REG32(ADC0_BASE + ADC_RIS) & ADC_SS3) != 0u) {
        gAD[cn] = (int)(REG32(ADC0_BASE + ADC_SSFIFO3) & 0xFFFu);
        REG32(ADC0_BASE + ADC_ISC) = ADC_SS3;
    }
    for (i = 0; i < Q_CN_COUNT; i++) {
        cn = (cn + 1) % Q_CN_COUNT;
        if (q_pin_mode[cn] == Q_PIN_ANALOG) {
            REG32(ADC0_BASE + ADC_SSEMUX3) = q_cn_pin[cn].ain >= 16u ? 1u : 0u;
            REG32(ADC0_BASE + ADC_SSMUX3) = q_cn_pin[cn].ain & 0x0Fu;
            REG32(ADC0_BASE + ADC_PSSI) = ADC_SS3;
            return;
        }
    }
    cn = -1;
}

void SysTick_Handler(void)
{
    q_adc_step();
    q_tick();
}

int q_port_ad(int cn)
{
    return gAD[cn]; /* the scan renews every input at least every 20 ms */
}

/* ---- serial line ---------------------------------------------------------------- */

/* Moves queued bytes into the transmit FIFO; interrupts masked by the caller. */
static void q_uart_fill(void)
{
    while (q_tx_tail != q_tx_head && (REG32(UART0_BASE + UART_FR) & UART_FR_TXFF) == 0u) {
        REG32(UART0_BASE + UART_DR) = q_tx_ring[q_tx_tail];
        q_tx_tail = (uint16_t)((q_tx_tail + 1u) % Q_TX_SIZE);
    }
    if (q_tx_tail != q_tx_head) {
        REG32(UART0_BASE + UART_IM) |= UART_INT_TX;
    } else {
        REG32(UART0_BASE + UART_IM) &= ~UART_INT_TX;
    }
}

void q_port_tx(const char *data, int len)
{
    uint32_t mask = q_irq_save();
    int i;
    for (i = 0; i < len; i++) {
        uint16_t next = (uint16_t)((q_tx_head + 1u) % Q_TX_SIZE);
        if (next == q_tx_tail) break; /* queue full: the rest is dropped */
        q_tx_ring[q_tx_head] = (uint8_t)data[i];
        q_tx_head = next;
    }
    q_uart_fill();
    q_irq_restore(mask);
}

void UART0_Handler(void)
{
    uint32_t status = REG32(UART0_BASE + UART_MIS);
    REG32(UART0_BASE + UART_ICR) = status;
    while ((REG32(UART0_BASE + UART_FR) & UART_FR_RXFE) == 0u) {
        q_proto_rx((UCHAR)(REG32(UART0_BASE + UART_DR) & 0xFFu));
    }
    q_uart_fill();
}

/* ---- motors ------------------------------------------------------------------------ */

void q_port_motor(int channel, int speed)
{
    const q_motor_pin_t *m;
    uint32_t duty, match;
    if (channel < 0 || channel > 2) return;
    m = &q_motor_pin[channel];
    duty = (uint32_t)(speed < 0 ? -speed : speed);
    if (duty > 100u) duty = 100u;
    match = (Q_MOTOR_PERIOD - 1u) - ((Q_MOTOR_PERIOD - 1u) * duty) / 100u;
    GPIO_DATA(m->dir_port, m->dir_fwd | m->dir_rev) =
        speed > 0 ? m->dir_fwd : (speed < 0 ? m->dir_rev : 0u);
    REG32(m->timer + (m->timer_b ? TIMER_TBMATCHR : TIMER_TAMATCHR)) = match;
}

void q_port_pwm(const volatile UCHAR *pwm)
{
#if defined(USE_6CHMCB)
    uint8_t b[PWM_COUNT + 1];
    int i;
    b[0] = 0x00; /* first channel register */
    for (i = 0; i < PWM_COUNT; i++) b[i + 1] = pwm[i];
    i2c_write(Q_I2C_MCB, b, PWM_COUNT + 1);
#else
    /* without the motor board the first three channels drive the board's motors */
    int i;
    for (i = 0; i < 3; i++) {
        int duty = pwm[i] & 0x7F;
        q_port_motor(i, (pwm[i] & PWM_REVERSE) ? -duty : duty);
    }
#endif
}

/* ---- LEDs, outputs, servos ------------------------------------------------------- */

void q_port_led(int led, int on)
{
    if (led >= 0 && led < LED_COUNT) q_pin_write(&q_led_pin[led], on);
}

void q_port_lat(int cn, int level)
{
    if (cn < 0 || cn >= Q_CN_COUNT) return;
    q_cn_mode(cn, Q_PIN_OUTPUT);
    q_pin_write(&q_cn_pin[cn], level);
}

void q_port_servo(int cn, UINT us)
{
    if (cn < 0 || cn >= Q_CN_COUNT) return;
    if (us != 0) q_cn_mode(cn, Q_PIN_OUTPUT);
}

/* One pulse after another: raise a servo pin, let the timer run for its pulse
 * width, lower it and go on with the next; the rest of the 20 ms frame is
 * spent idle. */
void TIMER2A_Handler(void)
{
    static int cn = -1;
    static uint32_t used_us;
    uint32_t us = 0;
    REG32(Q_SERVO_TIMER + TIMER_ICR) = TIMER_INT_TATO;
    if (cn >= 0) q_pin_write(&q_cn_pin[cn], 0);
    for (cn = cn + 1; cn < Q_CN_COUNT; cn++) {
        us = q_servo_us[cn];
        if (us != 0 && q_pin_mode[cn] == Q_PIN_OUTPUT) break;
    }
    if (cn < Q_CN_COUNT) {
        q_pin_write(&q_cn_pin[cn], 1);
        used_us += us;
    } else {
        cn = -1;
        us = used_us < 19000u ? 20000u - used_us : 1000u;
        used_us = 0;
    }
    REG32(Q_SERVO_TIMER + TIMER_TAILR) = us * (Q_SYSCLK_HZ / 1000000u);
    REG32(Q_SERVO_TIMER + TIMER_CTL) = TIMER_CTL_TAEN;
}

/* ---- ultrasonic distance ------------------------------------------------------------ */

int q_port_ping(int cn)
{
    const q_pin_t *p;
    uint32_t start, rise, span;
    if (cn < 0 || cn >= Q_CN_COUNT) return 0;
    p = &q_cn_pin[cn];
    q_cn_mode(cn, Q_PIN_OUTPUT);
    q_pin_write(p, 1); /* 5 us trigger pulse on the signal pin */
    q_delay_us(5);
    q_pin_write(p, 0);
    q_cn_mode(cn, Q_PIN_INPUT);
    start = q_cycles();
    while (!q_pin_read(p)) { /* the echo starts within about 0.75 ms */
        if ((uint32_t)(start - q_cycles()) > 2000u * (Q_SYSCLK_HZ / 1000000u)) return 0;
    }
    rise = q_cycles();
    while (q_pin_read(p)) { /* up to 18.5 ms for the farthest echo */
        if ((uint32_t)(rise - q_cycles()) > 20000u * (Q_SYSCLK_HZ / 1000000u)) return 0;
    }
    span = (uint32_t)(rise - q_cycles()) / (Q_SYSCLK_HZ / 1000000u);
    return (int)(span * 343u / 2000u); /* there and back at 343 m/s, in mm */
}

/* ---- I2C master ------------------------------------------------------------------------ */

static int q_i2c_wait(void)
{
    uint32_t start = q_cycles();
    uint32_t status;
    int i;
    for (i = 0; i < 4; i++) { /* BUSY shows a few cycles after a start */
        __asm volatile("nop");
    }
    while ((REG32(I2C0_BASE + I2C_MCS) & I2C_MCS_BUSY) != 0u) {
        if ((uint32_t)(start - q_cycles()) > 5000u * (Q_SYSCLK_HZ / 1000000u)) return -1;
    }
    status = REG32(I2C0_BASE + I2C_MCS);
    if ((status & I2C_MCS_ERROR) != 0u) {
        if ((status & 0x10u) == 0u) REG32(I2C0_BASE + I2C_MCS) = I2C_MCS_STOP; /* unless arbitration lost */
        return -1;
    }
    return 0;
}

/* Writes tx (may be empty), then reads rx with a repeated start. */
static int q_i2c_xfer(UCHAR adrs, const UCHAR *tx, int txlen, UCHAR *rx, int rxlen)
{
    int i;
    uint32_t cmd;
    if (txlen > 0) {
        REG32(I2C0_BASE + I2C_MSA) = (uint32_t)adrs << 1;
        for (i = 0; i < txlen; i++) {
            REG32(I2C0_BASE + I2C_MDR) = tx[i];
            cmd = I2C_MCS_RUN | (i == 0 ? I2C_MCS_START : 0u) |
                  (i == txlen - 1 && rxlen == 0 ? I2C_MCS_STOP : 0u);
            REG32(I2C0_BASE + I2C_MCS) = cmd;
            if (q_i2c_wait() != 0) return -1;
        }
    }
    if (rxlen > 0) {
        REG32(I2C0_BASE + I2C_MSA) = ((uint32_t)adrs << 1) | 1u;
        for (i = 0; i < rxlen; i++) {
            cmd = I2C_MCS_RUN | (i == 0 ? I2C_MCS_START : 0u) |
                  (i == rxlen - 1 ? I2C_MCS_STOP : I2C_MCS_ACK);
            REG32(I2C0_BASE + I2C_MCS) = cmd;
            if (q_i2c_wait() != 0) return -1;
            rx[i] = (UCHAR)REG32(I2C0_BASE + I2C_MDR);
        }
    }
    return 0;
}

int i2c_write(UCHAR adrs, const UCHAR *data, int len)
{
    return len > 0 ? q_i2c_xfer(adrs, data, len, 0, 0) : -1;
}

int i2c_read(UCHAR adrs, UCHAR reg, UCHAR *data, int len)
{
    return len > 0 ? q_i2c_xfer(adrs, &reg, 1, data, len) : -1;
}

/* ---- LCD --------------------------------------------------------------------------------- */

void q_port_lcd(int line, const char *text16)
{
#if defined(USE_LCD)
    uint8_t b[17];
    int i;
    q_lcd_command((uint8_t)(0x80u | (line == 1 ? 0x00u : 0x40u)));
    b[0] = 0x40; /* data follow */
    for (i = 0; i < 16; i++) b[i + 1] = (uint8_t)text16[i];
    i2c_write(Q_I2C_LCD, b, 17);
#else
    (void)line;
    (void)text16;
#endif
}

/* ---- direction sensors ------------------------------------------------------------------ */

int q_port_dir(int axis)
{
#if defined(USE_BNO)
    uint8_t b[6];
    int16_t v;
    if (i2c_read(Q_I2C_BNO, 0x1A, b, 6) != 0) return 0;
    /* heading, roll, pitch: little endian, 1/16 degree */
    v = (int16_t)(b[axis == DIR_HEAD ? 0 : (axis == DIR_ROLL ? 2 : 4)] |
                  (b[axis == DIR_HEAD ? 1 : (axis == DIR_ROLL ? 3 : 5)] << 8));
    return v / 16;
#elif defined(USE_HMC)
    uint8_t b[6];
    float heading;
    int deg;
    if (axis != DIR_HEAD) return 0;
    if (i2c_read(Q_I2C_HMC, 0x03, b, 6) != 0) return 0;
    /* X, Z, Y: big endian */
    heading = atan2f((float)(int16_t)((b[4] << 8) | b[5]), (float)(int16_t)((b[0] << 8) | b[1]));
    deg = (int)(heading * 57.29578f);
    return deg < 0 ? deg + 360 : deg;
#elif defined(USE_DIR)
    uint8_t b[4];
    if (i2c_read(Q_I2C_DIR, 0x02, b, 4) != 0) return 0;
    /* heading in tenths of a degree (big endian), then pitch and roll as signed bytes */
    if (axis == DIR_HEAD) return ((b[0] << 8) | b[1]) / 10;
    return axis == DIR_PITCH ? (int8_t)b[2] : (int8_t)b[3];
#else
    (void)axis;
    return 0;
#endif
}

/* ---- sub boards: master side -------------------------------------------------------------- */

int q_port_sub_read(int board, UCHAR what, UCHAR index, long *value)
{
    UCHAR tx[2], rx[4];
    tx[0] = what;
    tx[1] = index;
    if (q_i2c_xfer(Q_I2C_SUB(board), tx, 2, rx, 4) != 0) return -1;
    *value = (long)(int32_t)((uint32_t)rx[0] | ((uint32_t)rx[1] << 8) | ((uint32_t)rx[2] << 16) |
                             ((uint32_t)rx[3] << 24));
    return 0;
}

int q_port_sub_write(int board, UCHAR index, int value)
{
    UCHAR tx[6];
    uint32_t v = (uint32_t)value;
    tx[0] = Q_SUB_SET_VAR;
    tx[1] = index;
    tx[2] = (UCHAR)v;
    tx[3] = (UCHAR)(v >> 8);
    tx[4] = (UCHAR)(v >> 16);
    tx[5] = (UCHAR)(v >> 24);
    return q_i2c_xfer(Q_I2C_SUB(board), tx, 6, 0, 0);
}

/* ---- sub boards: answering side ------------------------------------------------------------ */

#if defined(USE_I2C_SLAVE) && defined(SUB_ADRS)
void I2C0_Handler(void)
{
    static UCHAR rx[6];
    static int rxn, txn;
    static uint32_t answer;
    uint32_t status = REG32(I2C0_BASE + I2C_SCSR);
    REG32(I2C0_BASE + I2C_SICR) = 0x01u;
    if ((status & I2C_SCSR_RREQ) != 0u) {
        if ((status & I2C_SCSR_FBR) != 0u) rxn = 0;
        if (rxn < 6) rx[rxn++] = (UCHAR)REG32(I2C0_BASE + I2C_SDR);
        if (rxn == 2 && rx[0] != Q_SUB_SET_VAR) {
            answer = (uint32_t)q_sub_answer(rx[0], rx[1]);
            txn = 0;
        }
        if (rxn == 6 && rx[0] == Q_SUB_SET_VAR) {
            q_sub_store(rx[1], (int)(int32_t)((uint32_t)rx[2] | ((uint32_t)rx[3] << 8) |
                                              ((uint32_t)rx[4] << 16) | ((uint32_t)rx[5] << 24)));
        }
    }
    if ((status & I2C_SCSR_TREQ) != 0u) {
        REG32(I2C0_BASE + I2C_SDR) = (answer >> (8 * (txn & 3))) & 0xFFu;
        txn++;
    }
}
#endif

/* ---- restart and boot loader ------------------------------------------------------------- */

void q_port_reset(void)
{
    while ((REG32(UART0_BASE + UART_FR) & 0x08u) != 0u) { /* let queued bytes go out */
    }
    SCB_AIRCR = SCB_AIRCR_RESET;
    for (;;) {
    }
}

/* The boot loader in flash below 0x2800 keeps the entry of its update routine
 * in its own vector table, in the SVCall slot (address 0x2C). It is entered
 * with interrupts off and the vector table moved back to it; it then waits for
 * the PC's next auto-baud on the same serial line. */
void q_port_enter_boot_loader(void)
{
    uint32_t entry;
    while ((REG32(UART0_BASE + UART_FR) & 0x08u) != 0u) { /* the ACK must reach the PC */
    }
    __asm volatile("cpsid i" ::: "memory");
    SYSTICK_CTRL = 0;
    NVIC_DIS0 = 0xFFFFFFFFu;
    NVIC_DIS1 = 0xFFFFFFFFu;
    NVIC_DIS2 = 0xFFFFFFFFu;
    NVIC_DIS3 = 0xFFFFFFFFu;
    NVIC_DIS4 = 0xFFFFFFFFu;
    REG32(UART0_BASE + UART_IM) = 0;
    REG32(Q_SERVO_TIMER + TIMER_CTL) = 0;
    SCB_VTOR = 0;
    /* read with an instruction: the compiler takes a load from near address 0 for a fault */
    __asm volatile("ldr %0, [%1]" : "=r"(entry) : "r"(0x0000002Cu) : "memory");
    __asm volatile("dsb\n isb" ::: "memory");
    ((void (*)(void))(uintptr_t)entry)();
    for (;;) {
    }
}
